// The main window's background picture (our own design): a blue band with the program's name above
// the white area where the form buttons stand.
#pragma once

#include <QImage>

QImage MakeMainBackground(int width, int height);
