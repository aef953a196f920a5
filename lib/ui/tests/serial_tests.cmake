# Window tests that run alone, not beside others. The dialog settling test clicks where the
# accessibility tree shows a control once the window has stopped drawing; with dozens of window
# tests beside it its click has been lost, while it passes alone on the same build.
set_tests_properties(
  gui_test.DialogSettlingWindow.AClickWhereTheTreeShowsAControlLandsAfterTheDialogChangesSize
  PROPERTIES RUN_SERIAL TRUE)
