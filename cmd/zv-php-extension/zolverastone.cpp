// The Zolverastone PHP extension: module entry, engine hooks and the one PHP
// function, zolverastone_request(), which hands the request text to the
// request engine and returns its answer.
//
// Engines served by this one source, chosen by the engine's version macros:
//   PHP 7 extension interface (PHP 7.0, module API 20151012, up to PHP 8.x):
//     zval values, size_t string lengths, RETURN_STRINGL copies; PHP 8 also
//     wants argument information (zolverastone_arginfo.h).
//   PHP 5 extension interface (PHP 5.5, module API 20121212): zval pointers,
//     int string lengths, RETURN_STRINGL with a duplicate flag, TSRMLS
//     arguments.
// The module's build identification ("API<number>,NTS") comes from the
// headers of the engine it is compiled against.

#include "php_zolverastone.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "api/dispatch.h"
#include "helpers/log.h"

#if PHP_MAJOR_VERSION >= 8
#include "zolverastone_arginfo.h"
#endif

namespace {

// ---- Start-up ---------------------------------------------------------------

// Runs once, when the engine first reaches the extension (get_module, right
// after the engine has loaded the library and its static data is built).
void StartUp() noexcept {
  try {
    zv::log::Discard();  // nothing the request engine logs goes anywhere
  } catch (...) {
    // Logging stays as it was; requests still run.
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::srand(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// Every entry point the engine calls goes through this first, so none of
// them runs before the start-up has finished.
void WaitForStartUp() {
  static const bool started = (StartUp(), true);
  (void)started;
}

// ---- Running one request ----------------------------------------------------

// The answer of the current call until it has been copied into the engine's
// string. Kept outside the call's frame: should the engine abandon the call
// (a fatal error such as an exhausted memory limit unwinds it without running
// C++ destructors), the text is dropped by the next call instead of leaking.
thread_local std::string t_answer;

// Runs the text up to its first NUL character. False when the request engine
// could not run it at all (it reports every failure of the request itself
// inside the answer; what remains is running out of memory).
bool RunRequest(const char* text, size_t length) noexcept {
  try {
    t_answer = zv::api::DoRequest(std::string_view(text, strnlen(text, length)));
    return true;
  } catch (...) {
    std::string().swap(t_answer);
    return false;
  }
}

// Length of the answer up to its first NUL character (a JSON text has none).
size_t AnswerLength() { return strnlen(t_answer.data(), t_answer.size()); }

void DropAnswer() { std::string().swap(t_answer); }

#define ZV_TYPE_WARNING "Parameters type not match, need (%c), given: %s"
#define ZV_ENGINE_FAULT "zolverastone_request(): the request engine could not run the request"

// Name of a PHP value's type in the type warning.
#if PHP_MAJOR_VERSION >= 7
const char* TypeName(const zval* value) {
  switch (Z_TYPE_P(value)) {
    case IS_NULL: return "void";
    case IS_LONG: return "long";
    case IS_DOUBLE: return "double";
    case IS_STRING: return "string";
    case IS_ARRAY: return "array";
    case IS_OBJECT: return "object";
    case IS_RESOURCE: return "pointer";
    default: return "unknown";  // true and false have no type of their own
  }
}
#else
const char* TypeName(const zval* value) {
  switch (Z_TYPE_P(value)) {
    case IS_NULL: return "void";
    case IS_LONG: return "long";
    case IS_DOUBLE: return "double";
    case IS_BOOL: return "bool";
    case IS_STRING: return "string";
    case IS_ARRAY: return "array";
    case IS_OBJECT: return "object";
    case IS_RESOURCE: return "pointer";
    default: return "unknown";
  }
}
#endif

}  // namespace

// ---- The PHP function -------------------------------------------------------

// zolverastone_request(request): the JSON response text for a JSON request
// or batch text. A value that is not a string is run as the engine converts
// it to one, after a warning naming its type; arguments after the first are
// ignored; without an argument the call warns and returns null.
PHP_FUNCTION(zolverastone_request) {
  WaitForStartUp();

  if (ZEND_NUM_ARGS() < 1) {
#if PHP_MAJOR_VERSION >= 8
    // The engine's own zend_wrong_param_count() throws an ArgumentCountError
    // from PHP 8 on; the call keeps the warning and the null result instead.
    const char* space;
    const char* class_name = get_active_class_name(&space);
    zend_error(E_WARNING, "Wrong parameter count for %s%s%s()", class_name, space, get_active_function_name());
    RETURN_NULL();
#else
    WRONG_PARAM_COUNT;
#endif
  }

#if PHP_MAJOR_VERSION >= 7
  zval args[1];
  if (zend_get_parameters_array_ex(1, args) == FAILURE) RETURN_NULL();
  zval* arg = &args[0];
  ZVAL_DEREF(arg);
  if (Z_TYPE_P(arg) != IS_STRING) zend_error(E_WARNING, ZV_TYPE_WARNING, 's', TypeName(arg));

  zend_string* text = zval_get_string(arg);
  if (EG(exception)) {  // the value has no string form (PHP 8: an Error)
    zend_string_release(text);
    return;
  }
  const bool ran = RunRequest(ZSTR_VAL(text), ZSTR_LEN(text));
  zend_string_release(text);
  if (!ran) {
    zend_error(E_WARNING, "%s", ZV_ENGINE_FAULT);
    RETURN_NULL();
  }
  RETVAL_STRINGL(t_answer.data(), AnswerLength());
  DropAnswer();
#else
  zval** args[1];
  if (zend_get_parameters_array_ex(1, args) == FAILURE) RETURN_NULL();
  zval* arg = *args[0];
  if (Z_TYPE_P(arg) != IS_STRING) zend_error(E_WARNING, ZV_TYPE_WARNING, 's', TypeName(arg));

  zval text = *arg;  // converted on a copy; the caller's value stays as it is
  zval_copy_ctor(&text);
  convert_to_string(&text);
  if (EG(exception)) {
    zval_dtor(&text);
    return;
  }
  const bool ran = RunRequest(Z_STRVAL(text), static_cast<size_t>(Z_STRLEN(text)));
  zval_dtor(&text);
  if (!ran) {
    zend_error(E_WARNING, "%s", ZV_ENGINE_FAULT);
    RETURN_NULL();
  }
  RETVAL_STRINGL(t_answer.data(), static_cast<int>(AnswerLength()), 1);
  DropAnswer();
#endif
}

// ---- Engine hooks -----------------------------------------------------------
// Module and request start-up and shut-down: nothing to do, success. Nothing
// is torn down when the engine shuts down, and the library stays loaded.

PHP_MINIT_FUNCTION(zolverastone) {
  WaitForStartUp();
  return SUCCESS;
}

PHP_MSHUTDOWN_FUNCTION(zolverastone) {
  WaitForStartUp();
  return SUCCESS;
}

PHP_RINIT_FUNCTION(zolverastone) {
  WaitForStartUp();
  return SUCCESS;
}

PHP_RSHUTDOWN_FUNCTION(zolverastone) {
  WaitForStartUp();
  return SUCCESS;
}

// ---- Module entry -----------------------------------------------------------

namespace {
#if PHP_MAJOR_VERSION >= 8
#define ZV_REQUEST_ARGINFO arginfo_zolverastone_request
#else
#define ZV_REQUEST_ARGINFO NULL
#endif

const zend_function_entry zolverastone_functions[] = {
    PHP_FE(zolverastone_request, ZV_REQUEST_ARGINFO)
    PHP_FE_END
};
}  // namespace

zend_module_entry zolverastone_module_entry = {
    STANDARD_MODULE_HEADER,
    PHP_ZOLVERASTONE_EXTNAME,
    zolverastone_functions,
    PHP_MINIT(zolverastone),
    PHP_MSHUTDOWN(zolverastone),
    PHP_RINIT(zolverastone),
    PHP_RSHUTDOWN(zolverastone),
    NULL,  // no information function
    PHP_ZOLVERASTONE_VERSION,
    STANDARD_MODULE_PROPERTIES
};

// The symbol the engine looks up after loading the library (what
// ZEND_GET_MODULE defines, with the wait for start-up in front).
extern "C" ZEND_DLEXPORT zend_module_entry* get_module(void) {
  WaitForStartUp();
  return &zolverastone_module_entry;
}
