<?php

/**
 * Declaration of the extension's one function, for PHP 8 engines (which want
 * argument information for every internal function) and for editors.
 * zolverastone_arginfo.h holds the same declaration for the engine.
 *
 * Runs one JSON shipping request or batch and returns the JSON response.
 * A value that is not a string is converted to one, with a warning; called
 * without an argument it warns and returns null.
 */
function zolverastone_request(mixed $request = UNKNOWN): ?string {}
