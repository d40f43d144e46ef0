# Assembles the PowerPC test suites into flat images and symbol maps under
# bin/, where the runner's default test_bin_path looks for them: NAME.bin is
# the raw .text of the suite as loaded at 0x80000000, NAME.map the `nm -n`
# listing whose " t test_" lines give each case's offset. Every *.s of three
# folders is a suite, and all share bin/ (so suite names are unique across
# them):
# - this folder: the suites the runner finds by default; every case passes;
# - architecture/: what the model leaves out of the architecture, documented
#   by cases that fail by design (listed in expected_failures.txt);
# - verdicts/: cases that go wrong on purpose, each followed by one that
#   passes, to check the runner's own verdicts (listed in
#   expected_failures.txt with the text each must log).
#
# The same file doubles as the per-suite build script and as the oracle
# check (both cmake -P), so the steps live next to the rules that run them.
# The check can also be run by hand from this folder:
#   python3 <oracle.py> check *.s architecture/*.s

if(CMAKE_SCRIPT_MODE_FILE)
  # A script run starts with no policies; take the project's.
  cmake_policy(VERSION 3.25)
endif()

if(CMAKE_SCRIPT_MODE_FILE AND ORACLE_SCRIPT)
  # Script mode, oracle check: runs every suite's cases under QEMU and fails
  # on any expectation QEMU disagrees with. Cases QEMU cannot run (forms it
  # does not decode) are reported as no-oracle and do not fail the check.
  # Runs in the suite folder so that .include finds the macro file.
  # The verdict suites go wrong on purpose; they are not checked.
  file(GLOB suites ${SUITE_DIR}/*.s ${SUITE_DIR}/architecture/*.s)
  list(SORT suites)
  # QEMU rejects the 128-register forms or decodes some of them as other
  # instructions, so its answers for those suites mean nothing; it runs in
  # 64-bit mode, so the 32-bit-mode answers of int_mode32 are not its own;
  # it cannot run the privileged forms of global_lock; the compiled suites are
  # 32-bit code, whose carries its 64-bit mode computes otherwise and whose
  # image addresses it sign-extends (compiled/generate.py --check runs them
  # under QEMU's 32-bit emulator instead, below).
  list(FILTER suites EXCLUDE REGEX "/(vmx128|gen_vmx128|int_mode32|global_lock|compiled_[a-z0-9_]+)\\.s$")
  execute_process(COMMAND ${ORACLE_PYTHON} ${ORACLE_SCRIPT} check ${suites}
    WORKING_DIRECTORY ${SUITE_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}")
  if(NOT rc EQUAL 0 OR out MATCHES "MISMATCH|LOAD-FAILED")
    message(FATAL_ERROR "the oracle disagrees with the suites:\n${err}")
  endif()
  return()
endif()

if(CMAKE_SCRIPT_MODE_FILE AND SUITE_RUNNER)
  # Script mode, one suite end to end: SUITE_RUNNER, SUITE_NAME, SUITE_DIR,
  # SUITE_BIN_DIR, SUITE_HASWELL, SUITE_EXPECTED and SUITE_VERDICTS are
  # passed with -D. The run passes when the cases that fail are exactly those
  # the expected failures file lists for the suite. A line of that file is
  # "suite case reason"; texts in double quotes at the start of the reason
  # must each appear in what the runner logs for that case. In a verdict
  # suite every listed case names at least one such text, and the case right
  # after it must not be listed (it shows that the run goes on soundly).
  execute_process(
    COMMAND ${SUITE_RUNNER} --log_file=/dev/stdout --test_path=${SUITE_DIR}/
            --test_bin_path=${SUITE_BIN_DIR}/
            --enable_haswell_instructions=${SUITE_HASWELL} ${SUITE_NAME}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT out MATCHES "Total tests: [1-9]")
    message(FATAL_ERROR "suite ${SUITE_NAME} did not run to its summary (exit ${rc}):\n${out}\n${err}")
  endif()

  # The runner logs "  - case" before each case and "TEST FAILED" under a
  # failing one; each case's lines are kept for the text checks. Square
  # brackets would stop a CMake list from splitting, so both the log and
  # the expected texts are compared with them written as @LB@ and @RB@.
  macro(split_lines text out_var)
    string(REPLACE "[" "@LB@" _split "${text}")
    string(REPLACE "]" "@RB@" _split "${_split}")
    string(REPLACE ";" "\\;" _split "${_split}")
    string(REPLACE "\n" ";" ${out_var} "${_split}")
  endmacro()
  split_lines("${out}" lines)
  set(current "")
  set(ran)
  set(failed)
  foreach(line IN LISTS lines)
    if(line MATCHES "  - ([A-Za-z0-9_]+)$")
      set(current ${CMAKE_MATCH_1})
      list(APPEND ran ${current})
      set(log_${current} "")
    elseif(current)
      string(APPEND log_${current} "${line}\n")
      if(line MATCHES "TEST FAILED")
        list(APPEND failed ${current})
      endif()
    endif()
  endforeach()
  if(failed)
    list(REMOVE_DUPLICATES failed)
  endif()

  file(READ ${SUITE_EXPECTED} expected_text)
  split_lines("${expected_text}" entries)
  set(expected)
  set(problems "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^${SUITE_NAME}[ \t]+([A-Za-z0-9_]+)[ \t]+([^ \t].*)$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(reason "${CMAKE_MATCH_2}")
    list(APPEND expected ${name})
    set(texts)
    while(reason MATCHES "^\"([^\"]*)\"[ \t]*(.*)$")
      list(APPEND texts "${CMAKE_MATCH_1}")
      set(reason "${CMAKE_MATCH_2}")
    endwhile()
    if(SUITE_VERDICTS AND NOT texts)
      string(APPEND problems "${name}: a verdict case names the text it must log\n")
    endif()
    foreach(text IN LISTS texts)
      string(FIND "${log_${name}}" "${text}" at)
      if(at EQUAL -1)
        string(REPLACE "@LB@" "[" text "${text}")
        string(REPLACE "@RB@" "]" text "${text}")
        string(APPEND problems "${name}: did not log \"${text}\"\n")
      endif()
    endforeach()
  endforeach()

  set(unexpected ${failed})
  if(expected)
    list(REMOVE_ITEM unexpected ${expected})
  endif()
  set(passing ${expected})
  if(failed)
    list(REMOVE_ITEM passing ${failed})
  endif()
  if(unexpected OR passing)
    string(APPEND problems "failing but not expected to: ${unexpected}; "
                           "expected to fail but passing: ${passing}\n")
  endif()
  if(SUITE_VERDICTS)
    foreach(name IN LISTS expected)
      list(FIND ran ${name} at)
      math(EXPR next "${at} + 1")
      list(LENGTH ran count)
      set(follower "")
      if(at GREATER -1 AND next LESS count)
        list(GET ran ${next} follower)
      endif()
      if(follower STREQUAL "" OR follower IN_LIST expected)
        string(APPEND problems "${name}: no passing case follows it\n")
      endif()
    endforeach()
  endif()
  if(problems)
    message(FATAL_ERROR "suite ${SUITE_NAME}:\n${problems}\n${out}")
  endif()
  list(LENGTH failed count)
  message("suite ${SUITE_NAME}: only the ${count} expected failures")
  return()
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: SUITE_AS, SUITE_OBJCOPY, SUITE_NM, SUITE_READELF, SUITE_SRC,
  # SUITE_INC, SUITE_OBJ, SUITE_BIN and SUITE_MAP are passed with -D.
  #
  # -maltivec alone drops the CPU to 32-bit PowerPC, so -mppc64 comes after
  # it; suites that need more (the left/right vector loads and stores) say so with
  # a .machine line of their own.
  execute_process(
    COMMAND ${SUITE_AS} -mregnames -a64 -mbig -maltivec -mppc64
            -I ${SUITE_INC} -o ${SUITE_OBJ} ${SUITE_SRC}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "assembling ${SUITE_SRC} failed:\n${err}")
  endif()

  # The flat image is the unlinked section: any relocation left in it would
  # stay unapplied, so refuse such a suite instead of producing a bad image.
  execute_process(COMMAND ${SUITE_READELF} -r ${SUITE_OBJ}
    RESULT_VARIABLE rc OUTPUT_VARIABLE relocs)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${SUITE_OBJ}")
  endif()
  if(relocs MATCHES "Relocation section")
    message(FATAL_ERROR
      "${SUITE_SRC} leaves relocations in its object; "
      "the flat image would be wrong:\n${relocs}")
  endif()

  execute_process(
    COMMAND ${SUITE_OBJCOPY} -O binary -j .text ${SUITE_OBJ} ${SUITE_BIN}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${SUITE_OBJ}:\n${err}")
  endif()

  # -n keeps address (that is, source) order, which is the run order.
  execute_process(COMMAND ${SUITE_NM} -n ${SUITE_OBJ}
    RESULT_VARIABLE rc OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${SUITE_OBJ}:\n${err}")
  endif()
  file(WRITE ${SUITE_MAP} "${symbols}")
  return()
endif()

find_program(CALVORA_PPC_AS powerpc64-linux-gnu-as)
find_program(CALVORA_PPC_OBJCOPY powerpc64-linux-gnu-objcopy)
find_program(CALVORA_PPC_NM powerpc64-linux-gnu-nm)
find_program(CALVORA_PPC_READELF powerpc64-linux-gnu-readelf)
if(NOT CALVORA_PPC_AS OR NOT CALVORA_PPC_OBJCOPY OR NOT CALVORA_PPC_NM
   OR NOT CALVORA_PPC_READELF)
  message(WARNING
    "binutils-powerpc64-linux-gnu not found: the PowerPC test suites are "
    "not assembled")
  return()
endif()

set(_ppc_suite_dir ${CMAKE_CURRENT_SOURCE_DIR})
set(_ppc_suite_out ${CMAKE_CURRENT_SOURCE_DIR}/bin)
set(_ppc_suite_tmp ${CMAKE_CURRENT_BINARY_DIR}/ppc_suites)
file(MAKE_DIRECTORY ${_ppc_suite_out} ${_ppc_suite_tmp})

# Macro files (encodings the assembler lacks) are shared by every suite.
file(GLOB _ppc_suite_includes CONFIGURE_DEPENDS ${_ppc_suite_dir}/*.inc)

set(_ppc_suite_outputs)
set(_ppc_suite_names)
foreach(_folder IN ITEMS default architecture verdicts)
  if(_folder STREQUAL "default")
    set(_dir ${_ppc_suite_dir})
  else()
    set(_dir ${_ppc_suite_dir}/${_folder})
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${_dir}/*.s)
  list(SORT _sources)
  foreach(_src IN LISTS _sources)
    get_filename_component(_name ${_src} NAME_WE)
    if(_name IN_LIST _ppc_suite_names)
      message(FATAL_ERROR "two PowerPC suites are named ${_name}: their images would share bin/")
    endif()
    list(APPEND _ppc_suite_names ${_name})
    set(_ppc_suite_dir_of_${_name} ${_dir})
    set(_ppc_suite_folder_of_${_name} ${_folder})
    set(_bin ${_ppc_suite_out}/${_name}.bin)
    set(_map ${_ppc_suite_out}/${_name}.map)
    add_custom_command(
      OUTPUT ${_bin} ${_map}
      COMMAND ${CMAKE_COMMAND}
              -DSUITE_AS=${CALVORA_PPC_AS}
              -DSUITE_OBJCOPY=${CALVORA_PPC_OBJCOPY}
              -DSUITE_NM=${CALVORA_PPC_NM}
              -DSUITE_READELF=${CALVORA_PPC_READELF}
              -DSUITE_SRC=${_src}
              -DSUITE_INC=${_ppc_suite_dir}
              -DSUITE_OBJ=${_ppc_suite_tmp}/${_name}.o
              -DSUITE_BIN=${_bin}
              -DSUITE_MAP=${_map}
              -P ${CMAKE_CURRENT_LIST_FILE}
      DEPENDS ${_src} ${_ppc_suite_includes} ${CMAKE_CURRENT_LIST_FILE}
      COMMENT "Assembling PowerPC suite ${_name}"
      VERBATIM)
    list(APPEND _ppc_suite_outputs ${_bin} ${_map})
  endforeach()
endforeach()

add_custom_target(calvora_ppc_suites ALL DEPENDS ${_ppc_suite_outputs})

# The main command as a user runs it from a fresh clone (tools/run.sh): the
# default folders, every suite loaded and every case passed, exit code 0.
if(BUILD_TESTING)
  add_test(NAME ppc_default_run_passes
    COMMAND calvora-cpu-frontend-tests --log_file=/dev/stdout
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(ppc_default_run_passes PROPERTIES
    FAIL_REGULAR_EXPRESSION "FAILED TO LOAD|No tests discovered|TEST FAILED|Failed: [1-9]")
endif()

# Every suite end to end: each passes when exactly the cases
# expected_failures.txt lists for it fail. The default and architecture
# suites run under both settings of the host-feature flag; the verdict
# suites check the runner, not the code, and run once with the defaults.
# They start first: one of them waits out the per-case time limit.
if(BUILD_TESTING)
  foreach(_suite IN LISTS _ppc_suite_names)
    if(_ppc_suite_folder_of_${_suite} STREQUAL "verdicts")
      set(_settings default)
    else()
      set(_settings baseline haswell)
    endif()
    foreach(_setting IN LISTS _settings)
      if(_setting STREQUAL "baseline")
        set(_haswell false)
      else()
        set(_haswell true)
      endif()
      if(_setting STREQUAL "default")
        set(_test ppc_verdicts_${_suite})
        set(_verdicts ON)
      else()
        set(_test ppc_suite_${_suite}_${_setting})
        set(_verdicts OFF)
      endif()
      add_test(NAME ${_test}
        COMMAND ${CMAKE_COMMAND}
                -DSUITE_RUNNER=$<TARGET_FILE:calvora-cpu-frontend-tests>
                -DSUITE_NAME=${_suite}
                -DSUITE_DIR=${_ppc_suite_dir_of_${_suite}}
                -DSUITE_BIN_DIR=${_ppc_suite_out}
                -DSUITE_HASWELL=${_haswell}
                -DSUITE_EXPECTED=${_ppc_suite_dir}/expected_failures.txt
                -DSUITE_VERDICTS=${_verdicts}
                -P ${CMAKE_CURRENT_LIST_FILE})
      if(_verdicts)
        set_tests_properties(${_test} PROPERTIES COST 1000)
      endif()
    endforeach()
  endforeach()
endif()

# Cross-check of the expected values against QEMU's user-mode emulator,
# when the shared oracle tool and QEMU are there.
set(CALVORA_PPC_ORACLE "${PROJECT_SOURCE_DIR}/../shared/tools/ppc-oracle/oracle.py"
    CACHE FILEPATH "oracle.py that checks the PowerPC suites under QEMU")
find_program(CALVORA_QEMU_PPC64 qemu-ppc64)
find_program(CALVORA_PYTHON3 python3)
if(BUILD_TESTING AND EXISTS "${CALVORA_PPC_ORACLE}" AND CALVORA_QEMU_PPC64
   AND CALVORA_PYTHON3)
  add_test(NAME ppc_suites_match_oracle
    COMMAND ${CMAKE_COMMAND}
            -DORACLE_SCRIPT=${CALVORA_PPC_ORACLE}
            -DORACLE_PYTHON=${CALVORA_PYTHON3}
            -DSUITE_DIR=${_ppc_suite_dir}
            -P ${CMAKE_CURRENT_LIST_FILE})
endif()

# The compiled suites under QEMU's 32-bit PowerPC emulator, which runs their
# code in the mode the model gives it: each case's output must be the bytes
# the suite expects.
find_program(CALVORA_QEMU_PPC qemu-ppc)
if(BUILD_TESTING AND CALVORA_QEMU_PPC AND CALVORA_PYTHON3)
  file(GLOB _compiled_suites CONFIGURE_DEPENDS ${_ppc_suite_dir}/compiled_*.s)
  add_test(NAME ppc_compiled_suites_match_qemu
    COMMAND ${CALVORA_PYTHON3} ${_ppc_suite_dir}/compiled/generate.py --check ${_compiled_suites})
endif()
