function(qxr_warnings target)
  if(MSVC)
    # Sources are UTF-8; warnings are shown, they do not stop a build made
    # with a compiler CI does not run.
    target_compile_options(${target} PRIVATE /W3 /utf-8 /permissive- /Zc:__cplusplus)
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()
