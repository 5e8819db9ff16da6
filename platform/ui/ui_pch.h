#pragma once
// Precompiled for the Qt-heavy sources of this folder.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
