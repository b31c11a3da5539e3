// The run history may use the engine and what it builds on, and Qt Core.
#pragma once

#include "runner/program_engine.h"

#include <QJsonObject>
