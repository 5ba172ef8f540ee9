# The files the program runs from, copied together wherever a script runs a
# copy of it: the program, and beside it its TLS module, which the first
# https request loads from there. Sourced by the scripts that run it.

# Copies the program's files from build folder $1 into folder $2, each under
# another name first and then renamed over the old copy, so that a Tarnwick
# still running from $2 keeps its own files. A build older than the module
# has its TLS client inside the program, and only the program to copy.
copy_program() {
  local from=$1 to=$2 file
  for file in tarnwick tarnwick-tls.so; do
    [[ $file == tarnwick || -e $from/$file ]] || continue
    cp "$from/$file" "$to/$file.new"
    mv -f "$to/$file.new" "$to/$file"
  done
}
