#pragma once

#include <QStringList>

class SiteList;

// The stored site list after a removal: the URLs by position and the last-used marker.
struct SiteListAfterRemoval
{
    QStringList urls;   // positions 0 .. n-2
    int marker = -1;    // the marker's position, -1 when none is stored
};

// Removes the site at position p from "FTP Sites", "FTP Names" and "FTP Passes":
// the later entries move up by one and the marker keeps naming the same site
// (it is removed when it named the removed one). Keeps every character of a value.
// The site's details move along, and a password it kept in the keyring is deleted.
SiteListAfterRemoval removeStoredSite(SiteList &list, int p);
