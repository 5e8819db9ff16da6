# The include rules of the source tree, checked by the test IncludeRules:
#   cmake -DROOT=<source tree> -P cmake/include_rules.cmake
# Each rule names the folders it covers, what their files may not include,
# and what it allows anyway. Tests, benchmarks and fuzzers are not covered:
# they may reach the test support and tools of every folder.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "include_rules.cmake: set ROOT to the source tree")
endif()

# Headers of window code: the window layer, the shared controls and picture
# drawing, the setup-page code and the libraries that show windows.
set(window_headers platform/ui/ common/controls/ common/picture_draw/ common/setup_pages/
    common/tile_draw/osd_paint.h imports/pelmet/ libs/carvell/ libs/hollin/ libs/jaskin/ libs/playback/
    libs/quorra/ libs/sallow/ libs/ulmen/ libs/umbrik/ libs/varrow/)
# The programs and what only tests and tools use.
set(program_headers orvik/ tavelo/ pexton/ tools/ testing/)

set(violations)

# check(<name> FOLDERS <folders...> DENY <prefixes...> [ALLOW <regexes...>])
function(check name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DENY;ALLOW" ${ARGN})
  set(found)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
         ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
    foreach(file IN LISTS files)
      if(file MATCHES "/(tests|bench|fuzz)/")
        continue()
      endif()
      file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
          continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        set(denied FALSE)
        foreach(prefix IN LISTS ARG_DENY)
          if(prefix STREQUAL "<Qt>")
            if(line MATCHES "<Q[A-Za-z]*>" OR line MATCHES "<Qt[A-Za-z]*/")
              set(denied TRUE)
            endif()
          else()
            string(LENGTH "${prefix}" length)
            string(SUBSTRING "${header}" 0 ${length} start)
            if(start STREQUAL prefix)
              set(denied TRUE)
            endif()
          endif()
        endforeach()
        foreach(allowed IN LISTS ARG_ALLOW)
          if(header MATCHES "${allowed}")
            set(denied FALSE)
          endif()
        endforeach()
        if(denied)
          list(APPEND found "  ${file}: ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(found)
    list(JOIN found "\n" text)
    set(violations "${violations}${name}:\n${text}\n" PARENT_SCOPE)
  endif()
endfunction()

# The platform layer stands below everything; its Win32 part knows no Qt.
check("platform includes nothing above it"
      FOLDERS platform DENY imports/ common/ libs/ brask/ filters/ ${program_headers})
check("platform/win includes no Qt and no other platform part"
      FOLDERS platform/win DENY <Qt> platform/ui/ platform/media/)
# The client core and the media pipeline of the main program draw nothing.
check("orvik/core and orvik/media include no window code"
      FOLDERS orvik/core orvik/media DENY ${window_headers} <Qt> orvik/ui/ orvik/panels/ orvik/program/)
# Code the programs share is below every program.
check("platform, imports, common and libs include no program"
      FOLDERS platform imports common libs DENY ${program_headers})
# The viewer takes only the media decoding from the main program.
check("tavelo includes of orvik/ only the media decoding"
      FOLDERS tavelo DENY orvik/ ALLOW "^orvik/media/[a-z0-9_]+\\.h$" "^orvik/core/stopwatch\\.h$")
# The tray program stands alone.
check("pexton includes no other program" FOLDERS pexton DENY orvik/ tavelo/ tools/ testing/)

if(violations)
  message(FATAL_ERROR "Include rules broken:\n${violations}")
endif()
message(STATUS "Include rules hold")
