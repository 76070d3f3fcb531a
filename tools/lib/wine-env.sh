# Sourced before any Wine run: no debug output, and no Mono, Gecko or menu
# builder. Nothing here needs Mono or Gecko, and their installers ask; the
# menu builder would copy an installer's Start-menu entries into the
# desktop's menus in the user's home.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
