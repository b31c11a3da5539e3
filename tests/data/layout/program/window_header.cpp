// A window header put back into a library.
#include "window/mainform.h"
