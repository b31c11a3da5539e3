// Within its layer: the check lets it pass.
#pragma once

#include "commands/other.h"
#include "device/buffers.h"
#include "fine_too.h"

#include <QString>
#include <QtCore/QObject>
#include <array>
#include <qstring.h>
