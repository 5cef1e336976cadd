# bash completion for lumora-cli. Its commands and each command's options are read from the
# program's own --help, so the completion follows the program it completes.

# The words of PROGRAM [COMMAND] --help in the given field: commands (the "Commands:" list),
# options (the --name opening each line of the option list), or the value that option $3 takes (its placeholder, e.g. DIR).
_lumora_cli_help()
{
    local program=$1 what=$2 option=${3-} command=${4-}
    "$program" ${command:+"$command"} --help 2>/dev/null | awk -v what="$what" -v option="$option" '
        what == "commands" && /^Commands:/ { listing = 1; next }
        what == "commands" && listing && NF == 0 { exit }
        what == "commands" && listing { print $1 }
        what == "options" && /^  (-[a-zA-Z], )?--[a-z]/ {
            for (i = 1; i <= NF; i++) if ($i ~ /^--/) { print $i; break }
        }
        what == "value" && $1 == option && $2 ~ /^[A-Z][A-Z:]*$/ { print $2; exit }'
}

_lumora_cli()
{
    local cur prev words cword
    _init_completion || return
    local program=${words[0]}

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$(_lumora_cli_help "$program" commands) --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]}

    if [[ $prev == --* ]]; then
        case $(_lumora_cli_help "$program" value "$prev" "$command") in
            DIR) _filedir -d; return ;;
            FILE) _filedir; return ;;
            ?*) return ;;  # a number, a name or a text: nothing to offer
        esac
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_lumora_cli_help "$program" options "" "$command")" -- "$cur"))
        return
    fi
    # Subtitle files (the delivery formats' too), and the video files whose tracks check, fix and tracks read.
    _filedir '@(srt|vtt|ass|ssa|ttml|xml|dfxp|scc|stl|mkv|mk3d|webm|mp4|m4v|mov|ts|m2ts|mts|avi|SRT|VTT|ASS|SSA|TTML|XML|DFXP|SCC|STL|MKV|MK3D|WEBM|MP4|M4V|MOV|TS|M2TS|MTS|AVI)'
} &&
    complete -F _lumora_cli lumora-cli
