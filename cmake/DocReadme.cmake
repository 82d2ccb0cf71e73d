# Writes the README installed with the documents (OUT) from the source's README.md (IN): the
# pictures (under docs/, not installed) are left out, and links to files of the source become
# links to what is installed beside it, or plain text.
file(READ ${IN} text)
# A picture is a line of its own: ![caption](docs/x.png)
string(REGEX REPLACE "!\\[[^]\n]*\\]\\([^)\n]*\\)\n\n?" "" text "${text}")
# Installed beside it (kept out of the next step by a mark).
string(REPLACE "](docs/cli-json.md)" "]<<kept>>cli-json.md)" text "${text}")
string(REPLACE "[LICENSE](LICENSE)" "[copyright]<<kept>>copyright)" text "${text}")
# Other relative links name files of the source: their text stays.
string(REGEX REPLACE "\\[([^]\n]*)\\]\\(([^):\n]*)\\)" "\\1 (in the source)" text "${text}")
string(REPLACE "]<<kept>>" "](" text "${text}")
file(WRITE ${OUT} "${text}")
