# bash completion for lumikett: the commands, the options, and files of the types each
# place on the command line takes (directories too, to walk into).

_lumikett()
{
    local cur prev words cword
    _init_completion || return

    # The words before the cursor that are not options: the command (or FILE) and its
    # files. After "--" every word is a file, even one that starts with a dash.
    local -a given=()
    local i ended=""
    for ((i = 1; i < cword; i++)); do
        if [[ -z $ended && ${words[i]} == -- ]]; then
            ended=yes
        elif [[ -n $ended || ${words[i]} != -* ]]; then
            given+=("${words[i]}")
        fi
    done

    # Options may stand anywhere before "--".
    if [[ -z $ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --help-all --version' -- "$cur"))
        return
    fi

    case ${given[0]-}:${#given[@]} in
        :0)
            [[ $ended ]] || COMPREPLY=($(compgen -W 'decode encode' -- "$cur"))
            _filedir '@(bmp|gif|jp?(e)g)'
            ;;
        decode:1) _filedir gif ;;
        decode:2) _filedir bmp ;;
        encode:1) _filedir '@(bmp|png|jp?(e)g|gif)' ;;
        encode:2) _filedir gif ;;
    esac
} &&
    complete -F _lumikett lumikett
