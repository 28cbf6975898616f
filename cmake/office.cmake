# trekwise-office: the export and the summary as a workbook (libxlsxwriter) or a PDF (cairo and
# pango). It is a program of its own, installed beside trekwise, which runs it for --xlsx and
# --pdf: trekwise itself never links those libraries, so it starts and stays as light as ever.
# A plain build without them still makes trekwise; only trekwise-office is left out. The project's
# own checks (TREKWISE_REQUIRE_TESTS) require them, as TREKWISE_REQUIRE_OFFICE does alone.
option(TREKWISE_OFFICE "Build trekwise-office when libxlsxwriter, cairo and pango are found" ON)
option(TREKWISE_REQUIRE_OFFICE "Fail at configure time when libxlsxwriter, cairo or pango is missing"
       OFF)

set(TREKWISE_OFFICE_FOUND FALSE)
if(TREKWISE_OFFICE OR TREKWISE_REQUIRE_OFFICE)
  set(TREKWISE_OFFICE_DEPENDENCY QUIET)
  if(TREKWISE_REQUIRE_OFFICE OR TREKWISE_REQUIRE_TESTS)
    set(TREKWISE_OFFICE_DEPENDENCY REQUIRED)
  endif()
  find_package(PkgConfig ${TREKWISE_OFFICE_DEPENDENCY})
  if(PkgConfig_FOUND)
    pkg_check_modules(XLSXWRITER ${TREKWISE_OFFICE_DEPENDENCY} IMPORTED_TARGET xlsxwriter)
    pkg_check_modules(PANGOCAIRO ${TREKWISE_OFFICE_DEPENDENCY} IMPORTED_TARGET cairo pangocairo)
  endif()
  if(XLSXWRITER_FOUND AND PANGOCAIRO_FOUND)
    set(TREKWISE_OFFICE_FOUND TRUE)
  else()
    message(STATUS "libxlsxwriter, cairo or pango not found: trekwise-office (--xlsx, --pdf) is not built")
  endif()
endif()
if(NOT TREKWISE_OFFICE_FOUND)
  return()
endif()

file(GLOB TREKWISE_OFFICE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/office/*.cc)
list(FILTER TREKWISE_OFFICE_SOURCES EXCLUDE REGEX "(_test|/office_main)\\.cc$")
add_library(trekoffice STATIC ${TREKWISE_OFFICE_SOURCES})
target_link_libraries(trekoffice PUBLIC trekcore PkgConfig::XLSXWRITER PkgConfig::PANGOCAIRO)

add_executable(trekwise-office src/office/office_main.cc)
target_link_libraries(trekwise-office PRIVATE trekoffice)
set_target_properties(trekwise-office PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
install(TARGETS trekwise-office RUNTIME DESTINATION bin)

if(NOT (TREKWISE_TESTS AND GTest_FOUND))
  return()
endif()

# The tests read the workbooks back with openpyxl (Debian's python3-openpyxl) and the PDFs with
# poppler's tools; a Letter locale is made with localedef from the locales package's sources.
set(TREKWISE_OFFICE_TOOLS_FOUND TRUE)
foreach(tool pdftotext pdftoppm pdfinfo localedef ldd)
  string(TOUPPER ${tool} name)
  find_program(TREKWISE_${name} ${tool})
  if(NOT TREKWISE_${name})
    set(TREKWISE_OFFICE_TOOLS_FOUND FALSE)
    message(STATUS "${tool} not found")
  endif()
endforeach()
if(NOT EXISTS /usr/share/i18n/locales/en_US)
  set(TREKWISE_OFFICE_TOOLS_FOUND FALSE)
  message(STATUS "the en_US locale's source (Debian's locales) not found")
endif()
# The first python3 that has openpyxl: Debian's own before one that PATH puts ahead of it.
unset(TREKWISE_PYTHON)
foreach(candidate /usr/bin/python3 python3)
  find_program(TREKWISE_PYTHON_CANDIDATE ${candidate} NO_CACHE)
  if(TREKWISE_PYTHON_CANDIDATE)
    execute_process(COMMAND ${TREKWISE_PYTHON_CANDIDATE} -c "import openpyxl"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
      set(TREKWISE_PYTHON ${TREKWISE_PYTHON_CANDIDATE})
      break()
    endif()
  endif()
  unset(TREKWISE_PYTHON_CANDIDATE)
endforeach()
if(NOT TREKWISE_PYTHON)
  set(TREKWISE_OFFICE_TOOLS_FOUND FALSE)
  message(STATUS "python3 with openpyxl not found")
endif()
if(NOT TREKWISE_OFFICE_TOOLS_FOUND)
  if(TREKWISE_REQUIRE_TESTS)
    message(FATAL_ERROR "the office tests need poppler-utils, python3-openpyxl and locales")
  endif()
  message(STATUS "the office tests are not built")
  return()
endif()

file(GLOB TREKWISE_OFFICE_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/office/*_test.cc)
add_executable(trekwise_office_tests ${TREKWISE_OFFICE_TEST_SOURCES})
target_link_libraries(trekwise_office_tests PRIVATE trekoffice treksupport GTest::gtest
                                                    GTest::gtest_main)
target_compile_definitions(
  trekwise_office_tests
  PRIVATE TREKWISE_BINARY="$<TARGET_FILE:trekwise>"
          TREKWISE_OFFICE_BINARY="$<TARGET_FILE:trekwise-office>"
          TREKWISE_PYTHON="${TREKWISE_PYTHON}"
          TREKWISE_READ_WORKBOOK="${PROJECT_SOURCE_DIR}/tests/office/read_workbook.py"
          TREKWISE_PDFTOTEXT="${TREKWISE_PDFTOTEXT}"
          TREKWISE_PDFTOPPM="${TREKWISE_PDFTOPPM}"
          TREKWISE_PDFINFO="${TREKWISE_PDFINFO}"
          TREKWISE_LOCALEDEF="${TREKWISE_LOCALEDEF}"
          TREKWISE_LDD="${TREKWISE_LDD}")
add_dependencies(trekwise_office_tests trekwise trekwise-office)
# Under the sanitizers, what the libraries keep until the process ends is not reported as leaks.
set(TREKWISE_OFFICE_TEST_PROPERTIES LABELS office)
if(TREKWISE_SANITIZE)
  list(APPEND TREKWISE_OFFICE_TEST_PROPERTIES ENVIRONMENT
       "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/office/lsan.supp")
endif()
gtest_discover_tests(trekwise_office_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ${TREKWISE_OFFICE_TEST_PROPERTIES})
