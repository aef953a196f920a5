# The text-recognition models: two files taken from Debian's Tesseract data, the English data as
# the recognition model and the orientation data as the detection model, each under the name the
# programs look for.
set(QUIRELET_OCR_MODEL_NAMES text-recognition text-detection)
set(QUIRELET_OCR_MODEL_SOURCES eng osd)
set(QUIRELET_TESSDATA /usr/share/tesseract-ocr/5/tessdata)

# A `models` folder beside the built program, with links to the model files, so that a program
# run from the build tree finds them where an unpacked release keeps them: beside itself. Nothing
# of the build tree goes into the program. Without the Debian data the folder stays empty, and
# the program says the models are missing. The links are made while configuring: several programs
# share one folder, and links made after each link step raced each other in a parallel build.
function(quirelet_models_beside target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  set(folder ${folder}/models)
  file(MAKE_DIRECTORY ${folder})
  foreach(model source IN ZIP_LISTS QUIRELET_OCR_MODEL_NAMES QUIRELET_OCR_MODEL_SOURCES)
    set(file ${QUIRELET_TESSDATA}/${source}.traineddata)
    if(EXISTS ${file})
      file(CREATE_LINK ${file} ${folder}/${model}.traineddata SYMBOLIC)
    endif()
  endforeach()
endfunction()

# What an installation carries: the same two files under share/quirelet/models.
function(quirelet_install_models component)
  foreach(model source IN ZIP_LISTS QUIRELET_OCR_MODEL_NAMES QUIRELET_OCR_MODEL_SOURCES)
    set(file ${QUIRELET_TESSDATA}/${source}.traineddata)
    if(EXISTS ${file})
      install(FILES ${file} DESTINATION share/quirelet/models RENAME ${model}.traineddata COMPONENT ${component})
    endif()
  endforeach()
endfunction()
