# Fails when a file under DIR, and not under EXCLUDE, includes a backend header. Bullet's and SDL's
# headers are out of the game's include path already; the others sit in the system's include folder,
# where a game file would still find them, so only this scan catches those.
set(backend "(box2d/|curl/|sqlite3\\.h|epoxy/|png\\.h|zlib\\.h|openssl/|bt[A-Za-z]*\\.h|LinearMath/|BulletCollision/|BulletDynamics/|SDL[A-Za-z0-9_]*\\.h)")
file(GLOB_RECURSE files ${DIR}/*.cpp ${DIR}/*.hpp ${DIR}/*.h)
if(EXCLUDE)
  list(FILTER files EXCLUDE REGEX "^${EXCLUDE}/")
endif()
set(found)
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${backend}")
  foreach(line ${lines})
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "backend headers outside the platform layer:\n${report}")
endif()
