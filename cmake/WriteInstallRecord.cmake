# Runs last in `cmake --install`: writes the install record
# <prefix>/share/<bundle id>/install.json naming the application, its build
# and every file this install put into the prefix. The updater replaces a
# prefix only when it holds nothing else, and deletes an old tree only when
# its record lists all of it.
# Set by the caller: vx_bundle_id, vx_bundle_build, vx_record_dir (a folder of
# the build tree to write the record in before it is installed).
set(vx_prefixes "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}")
set(vx_record "share/${vx_bundle_id}/install.json")
set(vx_listed "")
foreach(vx_path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  foreach(vx_prefix IN LISTS vx_prefixes)
    file(RELATIVE_PATH vx_relative "${vx_prefix}" "${vx_path}")
    if(NOT vx_relative MATCHES "^\\.\\./" AND NOT vx_relative STREQUAL vx_record)
      list(APPEND vx_listed "${vx_relative}")
      break()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES vx_listed)
list(SORT vx_listed)
set(vx_json "{\n  \"bundleIdentifier\": \"${vx_bundle_id}\",\n  \"build\": \"${vx_bundle_build}\",\n  \"files\": [")
set(vx_separator "")
foreach(vx_relative IN LISTS vx_listed)
  string(APPEND vx_json "${vx_separator}\n    \"${vx_relative}\"")
  set(vx_separator ",")
endforeach()
string(APPEND vx_json "\n  ]\n}\n")
file(WRITE "${vx_record_dir}/install.json" "${vx_json}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/${vx_bundle_id}" TYPE FILE FILES "${vx_record_dir}/install.json")
