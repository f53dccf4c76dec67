#include "../common/QuietProcessLogger.h"
