#!/bin/sh
# Stands in for the analyser vendor's remote-control program until the real one is installed:
# it says who it is, where it runs and with which arguments, appends that line to the file
# named by ORIM_REMOTE_TOOL_RECORD when that is set, and exits.
line="VNA_Remote_Tool stand-in: folder $(pwd), arguments: $*"
echo "$line"
if [ -n "$ORIM_REMOTE_TOOL_RECORD" ]; then
  echo "$line" >> "$ORIM_REMOTE_TOOL_RECORD"
fi
exit 0
