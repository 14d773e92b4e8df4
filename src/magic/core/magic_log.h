/*
 * Declares lcMagic, so including sources log to one shared category.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMagic)
