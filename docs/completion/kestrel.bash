# Bash completion of the KESTREL programs' options and arguments. The same file is
# installed under each program's name, where bash-completion loads it on first use.

# The record files that kestrel-export writes as CSV and kestrel-import reads back.
_kestrel_record_files="CHARTER LEAGUE TEAMS ADULTS PLAYER SPONSORS"

# Sets COMPREPLY to the words of $2 that begin with $1.
_kestrel_reply_words() {
  mapfile -t COMPREPLY < <(compgen -W "$2" -- "$1")
}

# Sets COMPREPLY to the folders that begin with $1.
_kestrel_reply_folders() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$1")
}

# Sets COMPREPLY to the files and folders that begin with $1.
_kestrel_reply_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

# Sets COMPREPLY to the backup folders of the data folder $1 that begin with $2.
_kestrel_reply_backups() {
  local folder=${1/#\~/$HOME}/BACKUP
  local names=() path
  for path in "$folder"/*/; do
    [[ -d $path ]] && names+=("$(basename "$path")")
  done
  _kestrel_reply_words "$2" "${names[*]}"
}

# Sets _kestrel_found to the words before the one being completed that are not options,
# and _kestrel_options to 0 once "--" has ended the options.
_kestrel_operands() {
  local k
  _kestrel_found=()
  _kestrel_options=1
  for ((k = 1; k < COMP_CWORD; k++)); do
    local word=${COMP_WORDS[k]}
    if ((_kestrel_options)) && [[ $word == -- ]]; then
      _kestrel_options=0
    elif ! ((_kestrel_options)) || [[ $word != -* ]]; then
      _kestrel_found+=("$word")
    fi
  done
}

_kestrel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # --data DIR, and --data=DIR, which bash splits at the "=".
  if [[ $prev == --data ]]; then
    [[ $cur == = ]] && cur=""
    _kestrel_reply_folders "$cur"
  elif [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --data ]]; then
    _kestrel_reply_folders "$cur"
  elif [[ $cur == -* ]]; then
    _kestrel_reply_words "$cur" "--data --help -h --version"
  fi
}

# Starts a completion: _kestrel_cur is the word being completed and _kestrel_found the
# operands before it. When the word is an option, offers the options $1 and fails.
_kestrel_begin() {
  _kestrel_cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  _kestrel_operands
  if ((_kestrel_options)) && [[ $_kestrel_cur == -* ]]; then
    _kestrel_reply_words "$_kestrel_cur" "$1"
    return 1
  fi
}

_kestrel_sample() {
  _kestrel_begin "--help -h --version" || return
  ((${#_kestrel_found[@]} == 0)) && _kestrel_reply_folders "$_kestrel_cur"
}

_kestrel_check() {
  # --json counts only as the first argument.
  local options="--help -h --version"
  ((COMP_CWORD == 1)) && options="--json $options"
  _kestrel_begin "$options" || return
  ((${#_kestrel_found[@]} == 0)) && _kestrel_reply_folders "$_kestrel_cur"
}

_kestrel_export() {
  _kestrel_begin "--help -h --version" || return
  case ${#_kestrel_found[@]} in
    0) _kestrel_reply_folders "$_kestrel_cur" ;;
    1) _kestrel_reply_words "${_kestrel_cur^^}" "$_kestrel_record_files" ;;
    2) _kestrel_reply_files "$_kestrel_cur" ;;
  esac
}

_kestrel_import() {
  _kestrel_begin "--apply -- --help -h --version" || return
  case ${#_kestrel_found[@]} in
    0) _kestrel_reply_folders "$_kestrel_cur" ;;
    1) _kestrel_reply_words "${_kestrel_cur^^}" "$_kestrel_record_files" ;;
    2) _kestrel_reply_files "$_kestrel_cur" ;;
  esac
}

_kestrel_rename() {
  _kestrel_begin "--apply --merge -- --help -h --version" || return
  case ${#_kestrel_found[@]} in
    0) _kestrel_reply_folders "$_kestrel_cur" ;;
    1) _kestrel_reply_words "${_kestrel_cur,,}" "team league sponsor" ;;
  esac
}

_kestrel_season() {
  # --cut-off takes a date, which nothing completes.
  [[ ${COMP_WORDS[COMP_CWORD - 1]} == --cut-off ]] && return
  _kestrel_begin "--cut-off --apply -- --help -h --version" || return
  local k found=0
  for ((k = 1; k < COMP_CWORD; k++)); do
    [[ ${COMP_WORDS[k - 1]} == --cut-off ]] && found=$((found + 1))
  done
  ((${#_kestrel_found[@]} - found == 0)) && _kestrel_reply_folders "$_kestrel_cur"
}

_kestrel_restore() {
  _kestrel_begin "--yes -- --help -h --version" || return
  case ${#_kestrel_found[@]} in
    0) _kestrel_reply_folders "$_kestrel_cur" ;;
    1) _kestrel_reply_backups "${_kestrel_found[0]}" "$_kestrel_cur" ;;
  esac
}

complete -F _kestrel kestrel
complete -F _kestrel_sample kestrel-sample
complete -F _kestrel_check kestrel-check
complete -F _kestrel_export kestrel-export
complete -F _kestrel_import kestrel-import
complete -F _kestrel_rename kestrel-rename
complete -F _kestrel_restore kestrel-restore
complete -F _kestrel_season kestrel-season
