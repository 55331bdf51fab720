# The disk-driver playback cases time the rows against the sound's own pace:
# they need the machine to themselves, so ctest -j runs this suite alone.
set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
