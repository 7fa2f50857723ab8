#pragma once
// The Zolverastone PHP extension: one function, zolverastone_request(), that
// runs a JSON shipping request (or batch) through the request engine and
// returns the JSON response text.
//
// One source serves the PHP 7 extension interface (PHP 7.0 up to 8.x) and the
// PHP 5 one (PHP 5.5); the differences are chosen by the engine's version
// macros. Both are meant for the engine's non-thread-safe builds.

#include "php.h"

#define PHP_ZOLVERASTONE_EXTNAME "Zolverastone"
#define PHP_ZOLVERASTONE_VERSION "1.0"

extern zend_module_entry zolverastone_module_entry;
#define phpext_zolverastone_ptr &zolverastone_module_entry
