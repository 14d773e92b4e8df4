/*
 * Defines the Qt logging category that prints under the name "magic".
 */
#include "magic/core/magic_log.h"

Q_LOGGING_CATEGORY(lcMagic, "magic")
