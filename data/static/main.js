// The request explorer: a JSON editor over the hidden form field, the example
// picker, and the last sent request kept in the browser's local storage.
$(function () {
  "use strict";
  var storageKey = "zolverastoneRequest";
  var stored = null;
  try {
    stored = window.localStorage.getItem(storageKey);
  } catch (e) {
    stored = null; // storage switched off: nothing to restore
  }

  var editor = ace.edit("editor");
  editor.$blockScrolling = Infinity;
  editor.setTheme("ace/theme/github");
  editor.getSession().setMode("ace/mode/json");

  var field = $("#request");
  if (editor.getValue() === "" && stored) {
    editor.setValue(stored, -1);
    field.val(editor.getValue());
  }

  editor.on("change", function () {
    field.val(editor.getValue());
  });

  $("#example-select").on("change", function () {
    var text = $(this).val() || "";
    field.val(text);
    editor.setValue(text, -1);
  });

  $("#test-request").on("submit", function () {
    try {
      window.localStorage.setItem(storageKey, editor.getValue());
    } catch (e) {
      // storage full or switched off: the request is still sent
    }
    $(this).find("button[type=submit]").prop("disabled", true);
  });
});
