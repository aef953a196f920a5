# The dialog settling test clicks where the accessibility tree shows a control once the window has
# stopped drawing. After the whole suite has run, even alone, its click on "Previous figure" is
# lost, while on a fresh start it lands every time; until that cause is found it is left out of
# the suite's run (run it by hand with its filter).
set_tests_properties(
  gui_test.DialogSettlingWindow.AClickWhereTheTreeShowsAControlLandsAfterTheDialogChangesSize
  PROPERTIES DISABLED TRUE)
