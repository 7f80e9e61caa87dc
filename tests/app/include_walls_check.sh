#!/usr/bin/env bash
# The include walls hold: each way through them, put into a small tree, fails the check with
# a message naming the file, and the same tree without it passes.
# include_walls_check.sh <source dir> <rules file>
set -uo pipefail
src="$1" rules="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A tree with one header of each kind the walls guard.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/src/{files,ftp,shell/engine,app,core/common,core/files,core/ftp,core/authoring,core/undeclared} "$work/tree"/tests/files
  for f in src/files/FileCommands.h src/shell/MainWindow.h src/shell/PageEditor.h src/shell/engine/PageAccessible.h \
           src/core/common/Prompter.h src/core/files/AppSettings.h src/core/ftp/SiteList.h src/core/authoring/TagCatalogue.h; do
    echo '#pragma once' > "$work/tree/$f"
  done
  printf '#include "shell/engine/PageAccessible.h"\n#include <Qsci/qsciscintilla.h>\nQsciScintilla *engine;\n' > "$work/tree/src/shell/PageEditor.cpp"
  printf '#include "shell/MainWindow.h"\n' > "$work/tree/src/shell/MainWindow.cpp"
  printf '#include "shell/MainWindow.h"\n' > "$work/tree/src/app/ProgramWindow.cpp"
  printf '#include "core/files/AppSettings.h"\n#include <QtCore/QString>\n' > "$work/tree/src/core/ftp/SiteList.cpp"
  printf '#include "core/common/Prompter.h"\n// QsciScintilla is named in a comment only\n' > "$work/tree/src/files/FileCommands.cpp"
}

run_check() {
  cmake -DROOT="$work/tree" -DRULES="$rules" -DSTAMP="$work/stamp" -P "$src/src/IncludeWalls.cmake" > "$work/out" 2>&1
}

make_tree
if ! run_check; then
  echo "FAIL: the tree without holes is refused:"; cat "$work/out"; failures=$((failures + 1))
fi

# name | file | line added | what the message says
while IFS='|' read -r name file line expected; do
  [ -z "$name" ] && continue
  make_tree
  printf '%s\n' "$line" >> "$work/tree/$file"
  if run_check; then
    echo "FAIL: $name: passed the check"; failures=$((failures + 1))
  elif ! grep -qF "$file: $expected" "$work/out"; then
    echo "FAIL: $name: no \"$file: $expected\" in:"; cat "$work/out"; failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done <<'CASES'
climbing out of the folder|src/ftp/SiteCommands.cpp|#include "../files/FileCommands.h"|#include ../files/FileCommands.h: climbs out of its folder
climbing inside a test|tests/files/tst_x.cpp|#include "../../src/files/FileCommands.h"|#include ../../src/files/FileCommands.h: climbs out
absolute path|src/ftp/SiteCommands.cpp|#include "/usr/include/x86_64-linux-gnu/qt6/Qsci/qsciscintilla.h"|#include /usr/include/x86_64-linux-gnu/qt6/Qsci/qsciscintilla.h: names an absolute path
engine under the Qt root|src/files/FileCommands.cpp|#include <qt6/Qsci/qsciscintilla.h>|#include qt6/Qsci/qsciscintilla.h: is the editing engine
engine under its own name|src/shell/MainWindow.cpp|#include <Qsci/qscilexerhtml.h>|#include Qsci/qscilexerhtml.h: is the editing engine
engine header alone|src/shell/MainWindow.cpp|#  include "qsciscintilla.h"|#include qsciscintilla.h: is the editing engine
engine type declared|src/shell/MainWindow.h|class QsciScintillaBase;|class QsciScintillaBase: names the editing engine
private engine file|src/files/FileCommands.cpp|#include "shell/engine/PageAccessible.h"|#include shell/engine/PageAccessible.h: is private to the page editor
private engine file by its own folder|src/shell/MainWindow.cpp|#include "engine/PageAccessible.h"|#include engine/PageAccessible.h: is private to the page editor
main window in the shell|src/shell/ScreenFit.cpp|#include "shell/MainWindow.h"|#include shell/MainWindow.h: is seen only by src/shell/MainWindow.cpp
main window by its bare name|src/shell/ScreenFit.cpp|#include "MainWindow.h"|#include MainWindow.h: is seen only by
main window in a feature|src/files/FileCommands.cpp|#include "shell/MainWindow.h"|#include shell/MainWindow.h: is seen only by
core folder not declared|src/core/authoring/TagCatalogue.cpp|#include "core/ftp/SiteList.h"|#include core/ftp/SiteList.h: core/authoring uses only common
core folder with no declaration|src/core/undeclared/Queue.cpp|#include "core/ftp/SiteList.h"|#include core/ftp/SiteList.h: core/undeclared uses no other folder
web engine outside the preview|src/files/FileCommands.cpp|#include <QtWebEngineWidgets/QWebEngineView>|#include QtWebEngineWidgets/QWebEngineView: is Qt WebEngine, which only src/preview/ uses
widgets in the logic|src/core/files/AppSettings.cpp|#include <QtWidgets/QMessageBox>|#include QtWidgets/QMessageBox: is QtWidgets, which the logic does not link
CASES

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
