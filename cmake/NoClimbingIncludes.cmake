# Fails when an #include climbs out of its folder ("../"): such an include reaches a folder by
# the file's place on disk instead of through the include roots its library sees, so it would
# get around the layers. Run by the build: cmake -DSTAMP=file -DFILES=a;b;... -P this file.
set(found "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "an #include climbs out of its folder; include through the library's roots instead:${found}")
endif()
file(TOUCH ${STAMP})
