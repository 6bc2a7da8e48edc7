# A black-box run of the launcher vardel-logon with guidrive (../shared/tools/guidrive): a
# database that does not exist shows the logon error in the launcher's own dialog and the
# window stays; the demo database starts the main window. Screenshots go to ${SHOTS}.
#
# The launcher hands its process over to vardel (exec), which registers on the accessibility
# bus anew; guidrive keeps talking to the launcher's registration, so the main window is
# checked on the last screenshot (and by ${HOME_DIR}/vardel, the program folder vardel makes).
#
#   build/bin/vardel-admin init /tmp/logon.db --demo
#   LOGON=build/bin/vardel-logon DB=/tmp/logon.db HOME_DIR=$(mktemp -d) SHOTS=/tmp \
#     guidrive.py tests/shell/logon.gd
timeout 10
start XDG_CONFIG_HOME=${HOME_DIR}/config VARDEL_HOME=${HOME_DIR}/vardel ${LOGON}
wait-window "^Vardel – prijava$"
expect-state "Baza podatkov" focused
type "Baza podatkov" /ni/take/baze.db
key Tab Tab
type - janez
key Tab
type - skrivno
shot ${SHOTS}/logon-vnos.png
key Return
expect-dialog "^Napaka$" "Prijava ni uspela"
expect-dialog "^Napaka$" "baze.db. ne obstaja"
shot ${SHOTS}/logon-napaka.png
dialog-press "V redu"
expect-text "Baza podatkov" "^/ni/take/baze.db$"
set "Baza podatkov" ${DB}
click Prijava
expect-gone "Vardel – prijava"
sleep 3
shot ${SHOTS}/logon-glavno-okno.png
