// The device layer reaching up to the program's layer.
#pragma once

#include "program/step_line.h"
