# Warnings for the project's own targets (not for third-party code).
function(photoutil_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PHOTOUTIL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
