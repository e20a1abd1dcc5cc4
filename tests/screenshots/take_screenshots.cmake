# Runs the program twice: the title, then stage 1 played by its replay with shots in the run and
# on the result screen.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/save")

file(WRITE "${OUT}/title.script" "at 1.5 shot ${OUT}/title.png\nat 1.6 quit\n")
execute_process(COMMAND "${MORVEK}" --headless --seed 1 --save-dir "${OUT}/save" --script "${OUT}/title.script"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "title run failed: ${rc}")
endif()

# The replay without its quit, plus the shots. Replays are recorded on a first start of the stage
# (the opening plays), so the run gets a save folder of its own.
file(MAKE_DIRECTORY "${OUT}/save-run")
file(STRINGS "${REPLAY}" lines)
set(script "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "quit")
    string(APPEND script "${line}\n")
  endif()
endforeach()
string(APPEND script "at 20 shot ${OUT}/run_early.png\nat 60 shot ${OUT}/run_middle.png\n")
string(APPEND script "at 96 shot ${OUT}/ending.png\nat 99.5 shot ${OUT}/result.png\nat 99.6 quit\n")
file(WRITE "${OUT}/run.script" "${script}")
execute_process(COMMAND "${MORVEK}" --headless --stage 1 --seed 1 --save-dir "${OUT}/save-run" --script "${OUT}/run.script"
                        --report "${OUT}/run.json"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stage run failed: ${rc}")
endif()

file(READ "${OUT}/run.json" report)
string(JSON score GET "${report}" score)
if(NOT score EQUAL 10000)
  message(FATAL_ERROR "the replay scored ${score}, not 10000: the run pictures would not show the ending")
endif()

foreach(name title run_early run_middle ending result)
  set(png "${OUT}/${name}.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "missing ${png}")
  endif()
  file(SIZE "${png}" size)
  # A blank 540 x 960 frame compresses to a few kilobytes; a real one is far larger.
  if(size LESS 8000)
    message(FATAL_ERROR "${png} looks blank (${size} bytes)")
  endif()
endforeach()
message(STATUS "screenshots in ${OUT}")
