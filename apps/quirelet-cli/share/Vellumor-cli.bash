# bash completion for Vellumor-cli: command words, each command's options, and file names.
_vellumor_cli() {
  local cur prev words cword
  _init_completion -n = || return

  local commands="info render text edit combine extract split check tools run mcp ui help --help --version"
  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    return
  fi

  local options
  case ${words[1]} in
    info) options="--password" ;;
    render) options="--out --page --dpi --password" ;;
    text) options="--page --password" ;;
    edit) options="--out --password --full --rotate --delete --move --insert-blank --title --author" ;;
    combine) options="--out" ;;
    extract) options="--pages --out --password" ;;
    split) options="--every --before --out-dir --password" ;;
    check) options="--timeout --dpi --json" ;;
    run) options="--root --out --script" ;;
    mcp) options="--root --compact" ;;
    ui) options="--control --out" ;;
    *) return ;;
  esac

  case $prev in
    --out-dir | --root)
      _filedir -d
      return
      ;;
    --out | --json | --script | --control)
      _filedir
      return
      ;;
    --password | --page | --pages | --dpi | --timeout | --every | --before | --rotate | --delete | --move | \
      --insert-blank | --title | --author)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --" -- "$cur")
    return
  fi
  case ${words[1]} in
    run)
      if ((cword == 2)); then
        mapfile -t COMPREPLY < <(compgen -W "$("${words[0]}" tools 2>/dev/null | sed -n 's/^    "name": "\(.*\)",$/\1/p')" -- "$cur")
      fi
      ;;
    check) _filedir ;;
    *) _filedir pdf ;;
  esac
}
complete -F _vellumor_cli Vellumor-cli
