#pragma once
// Argument information of zolverastone_request() for PHP 8 engines, the form
// the engine's stub generator gives zolverastone.stub.php; keep the two in
// step. PHP 7 engines register the function without argument information.
//
// The parameter is untyped and not counted as required because the function
// itself takes any value (converting it with a warning) and answers a missing
// one with a warning and null rather than an error.

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_zolverastone_request, 0, 0, IS_STRING, 1)
	ZEND_ARG_TYPE_INFO(0, request, IS_MIXED, 0)
ZEND_END_ARG_INFO()
