#pragma once
// Icons from the desktop's theme, with a picture of our own where the theme
// has none that renders.

#include <QIcon>
#include <QSize>
#include <QStringList>

// The first of the theme's icons named that renders, or the picture in
// fallback (a resource path).
QIcon themedIcon(const QStringList& names, const QString& fallback);
// Whether the icon gives a picture of the size with at least one visible
// pixel (a theme icon whose file can't be read renders empty).
bool iconShows(const QIcon& icon, QSize size);
