# Fails when a message of the sources has no translation in CATALOGUE:
# the messages are taken afresh from SOURCES (xgettext: XGETTEXT, a list of
# the command and its options) into POT, then compared (MSGCMP).
execute_process(COMMAND ${XGETTEXT} -o ${POT} ${SOURCES} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
execute_process(COMMAND ${MSGCMP} ${CATALOGUE} ${POT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CATALOGUE} lacks messages of the sources (make it up to date with "
                      "the target rowsmith-cli-pot, then translate)")
endif()
