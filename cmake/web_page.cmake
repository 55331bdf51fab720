# Writes the page (cmake -P): the template with the window icon inlined as a
# data URI, so that the page's folder holds only the page, its script and its
# wasm. -DTEMPLATE= -DICON= -DOUT=
execute_process(COMMAND base64 -w 0 ${ICON} OUTPUT_VARIABLE icon RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the icon ${ICON}")
endif()
file(READ ${TEMPLATE} page)
string(REPLACE "%ICON%" "${icon}" page "${page}")
file(WRITE ${OUT}.new "${page}")
file(RENAME ${OUT}.new ${OUT})
