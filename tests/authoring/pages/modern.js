import { a } from "./a.js";
export default class Card extends HTMLElement {
  static async load(url) {
    const r = await fetch(url);
    for (const x of list) total = total / 2 / r;
    return r.json().then(x => x.match(/[/]+\d/g));
  }
}
/* a
   comment */ let t = `a ${b + 1} d`;
const y = 1e3, s = 'it\'s';
const list = `<ul>${items.map(i => {
  return `<li class="${i.kind}">${i.name}</li>`;
}).join("")}</ul> done`;
const card = `<div>${ok ? `<b>${
  name}</b>` : ""} after</div>`;
const q = `x ${ "}" + `y` } z`;
