// A widget header and a GUI header put back into a library.
#pragma once

#include <QPushButton>
#include <QtGui/QColor>
