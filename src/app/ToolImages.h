#pragma once
// The sixteen tool-bar pictures of the main window, by image index: the
// desktop's icon theme where it has a picture that renders, otherwise one
// drawn here, so that no button is ever blank.

#include <QIcon>
#include <QSize>

constexpr int ToolImageCount = 16;
constexpr int ToolImageSize = 24;

// The picture for an image index 0..15.
QIcon ToolImage(int Index);
// The picture drawn by the program for an image index 0..15.
QIcon DrawnToolImage(int Index);
// Whether the icon gives a picture of the size with at least one visible
// pixel (a theme icon whose file can't be read renders empty).
bool IconShows(const QIcon& Icon, QSize Size);
