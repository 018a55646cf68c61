# Turns TextTable.tsv into initialiser rows: key TAB Spanish TAB English per line, the texts
# written with C escapes (\n, \", \\), so each field goes into a literal unchanged.
file(READ "${IN}" content)
if(NOT content MATCHES "\n$")
  set(content "${content}\n")
endif()
string(REGEX REPLACE "([^\t\n]*)\t([^\t\n]*)\t([^\t\n]*)\n" "    {u\"\\1\", u\"\\2\", u\"\\3\"},\n" rows "${content}")
# Anything that is not a converted row means a malformed line.
string(REGEX REPLACE "    {u\"[^\n]*\"},\n" "" rest "${rows}")
if(NOT rest STREQUAL "")
  string(SUBSTRING "${rest}" 0 200 sample)
  message(FATAL_ERROR "TextTable.tsv: a line without exactly three tab-separated fields near: ${sample}")
endif()
file(WRITE "${OUT}.tmp" "${rows}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
