# Run as a test: cmake -DGAME=<kelmirane> -DHOOKED=<kelmirane_hooked> -P ShippedGameCheck.cmake
# The shipped game must not carry the process tests' variable; the hooked build must, or the check would
# pass without looking at anything.
set(variable "KELMIRANE_TEST_HOOK")
file(STRINGS "${HOOKED}" hooked_hits REGEX "${variable}")
if(NOT hooked_hits)
    message(FATAL_ERROR "${HOOKED} does not hold \"${variable}\": the check cannot tell the builds apart")
endif()
file(STRINGS "${GAME}" game_hits REGEX "${variable}")
if(game_hits)
    message(FATAL_ERROR "${GAME} reads the test variable \"${variable}\": ${game_hits}")
endif()
message(STATUS "${GAME} holds no \"${variable}\"")
