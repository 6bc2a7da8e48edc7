# A black-box run of the tab "Nenumerična poročila" with guidrive (../shared/tools/guidrive):
# an annex, the values of the kind "Posredniško poslovanje", two detail lines of 30 fields, a
# change, a refused value, a delete, and the calendar of a date field. Screenshots go to
# ${SHOTS}. On a demo database with "VARDEL_BPD.ini" beside the program:
#
#   build/bin/vardel-admin init /tmp/annex.db --demo
#   APP=build/bin/vardel DB=/tmp/annex.db SHOTS=/tmp guidrive.py tests/annex/annex_tab.gd
timeout 8
start ${APP} ${DB} uporabnik geslo
wait-window "^Vardel"
click "tab:Nenumerična poročila"
# --- an annex
click "Dodaj poročilo"
wait-window "^Nenumerična poročila$"
# (set, not type: typed Slovenian letters are lost by the X keyboard under load)
set Opomba "Prva priloga: čšž 'ČŠŽ'"
dialog-press "V redu"
table "table:Seznam poročil"
expect-cell "table:Seznam poročil" 1 Opomba "^Prva priloga: čšž 'ČŠŽ'$"
# --- the kind's values
select "Vrste prilog" "Posredniško poslovanje"
click "Dodaj vrednosti vrste priloge"
wait-window "^Posredniško poslovanje$"
expect-text "Referenčna št. poročila" "^PR200001$"
expect-text "Oznaka zavezanca" "^BPDXSI2XXXX$"
type "Podlaga Zastavica" R
type "Datum Porocila" 31122024
expect-text "Datum Porocila" "^31\.12\.2024$"
dialog-press "V redu"
table "table:Vrednosti priloge"
expect-state "Dodaj vrednosti vrste priloge" !enabled
shot ${SHOTS}/tab-values.png
# --- two detail lines of 30 fields (set: typing 60 values would only be slower)
click "Dodaj postavko"
wait-window "^Posredniško poslovanje$"
expect-text "DatumskaZastavica" "^T$"
set TerjatveTransPovezaneStranke 11,5
set TerjatveTransDrugeStranke 12,5
set TerjatveTransObracunBPD 13,5
set TerjatveTransKupciFISI 14,5
set TerjatveTransKupciFIEU 15,5
set TerjatveTransKupciFITujina 16,5
set TerjatveTransRacuniDevize 17,5
set TerjatveRacuniDevizePovezaneStranke 18,5
set TerjatveRacuniDevizeDrugeStranke 19,5
set TerjatveRacuniDevizeKupciFI 110,5
set TerjatveRacuniDevizeTransStranke 111,5
set DenarnaSredstvaTransEUR 112,5
set DenarnaSredstvaDevize 113,5
set ObveznostiTransPovezaneStranke 114,5
set ObveznostiTransDrugeStranke 115,5
set ObveznostiTransObracunBPD 116,5
set ObveznostiTransDobaviteljiFISI 117,5
set ObveznostiTransDobaviteljiFIEU 118,5
set ObveznostiTransDobaviteljiFITujina 119,5
set ObveznostiTransRacunBPD 120,5
set ObveznostiTransRacuniDevize 121,5
set ObveznostiRacuniDevizePovezaneStranke 122,5
set ObveznostiRacuniDevizeDrugeStranke 123,5
set ObveznostiRacuniDevizeDobaviteljiFIEU 124,5
set ObveznostiRacuniDevizeDobaviteljiFITujina 125,5
set ObveznostiRacuniDevizeTransStranke 126,5
set FIStrankeIzvrsevanje 127,5
set FIStrankeGospodarjenje 128,5
set FIStrankePosredovanje 129,5
shot ${SHOTS}/entry-dialog-30.png
dialog-press "V redu"
click "Dodaj postavko"
wait-window "^Posredniško poslovanje$"
expect-text "DatumskaZastavica" "^T$"
set TerjatveTransPovezaneStranke 21,5
set TerjatveTransDrugeStranke 22,5
set TerjatveTransObracunBPD 23,5
set TerjatveTransKupciFISI 24,5
set TerjatveTransKupciFIEU 25,5
set TerjatveTransKupciFITujina 26,5
set TerjatveTransRacuniDevize 27,5
set TerjatveRacuniDevizePovezaneStranke 28,5
set TerjatveRacuniDevizeDrugeStranke 29,5
set TerjatveRacuniDevizeKupciFI 210,5
set TerjatveRacuniDevizeTransStranke 211,5
set DenarnaSredstvaTransEUR 212,5
set DenarnaSredstvaDevize 213,5
set ObveznostiTransPovezaneStranke 214,5
set ObveznostiTransDrugeStranke 215,5
set ObveznostiTransObracunBPD 216,5
set ObveznostiTransDobaviteljiFISI 217,5
set ObveznostiTransDobaviteljiFIEU 218,5
set ObveznostiTransDobaviteljiFITujina 219,5
set ObveznostiTransRacunBPD 220,5
set ObveznostiTransRacuniDevize 221,5
set ObveznostiRacuniDevizePovezaneStranke 222,5
set ObveznostiRacuniDevizeDrugeStranke 223,5
set ObveznostiRacuniDevizeDobaviteljiFIEU 224,5
set ObveznostiRacuniDevizeDobaviteljiFITujina 225,5
set ObveznostiRacuniDevizeTransStranke 226,5
set FIStrankeIzvrsevanje 227,5
set FIStrankeGospodarjenje 228,5
set FIStrankePosredovanje 229,5
dialog-press "V redu"
expect-text "Priloga detajli" "^1$"
table "table:Detajli priloge" 5
# --- change line 2
select "Priloga detajli" 2
expect-cell "table:Detajli priloge" 1 Naziv "^DatumskaZastavica$"
click "Spremeni postavko"
wait-window "^Posredniško poslovanje$"
expect-text "TerjatveTransPovezaneStranke" "^21,5$"
type "TerjatveTransPovezaneStranke" 2500,75
dialog-press "V redu"
select "Priloga detajli" 2
table "table:Detajli priloge" 40
# --- a refused value: the dialog comes back with what was typed
click "Spremeni postavko"
wait-window "^Posredniško poslovanje$"
type "TerjatveTransDrugeStranke" abc
key Next
expect-dialog "^Napaka$" "TerjatveTransDrugeStranke: 'abc' is not a valid floating point value"
shot ${SHOTS}/refused.png
dialog-press "V redu" "^Napaka$"
wait-window "^Posredniško poslovanje$"
expect-text "TerjatveTransDrugeStranke" "^abc$"
dialog-press Preklic
# --- delete line 2
select "Priloga detajli" 2
click "Briši postavko"
expect-dialog "^Opozorilo!$" "Ali želite brisati poročilo\?"
dialog-press Potrdi
expect-text "Priloga detajli" "^1$"
click "Dodaj postavko"
wait-window "^Posredniško poslovanje$"
dialog-press Preklic
shot ${SHOTS}/tab-lines.png
# --- the calendar of a date field
click "Spremeni poročilo"
wait-window "^Nenumerična poročila$"
focus Dan
key Insert
sleep 0.5
shot ${SHOTS}/calendar.png
key Right Right Next Return
sleep 0.3
shot ${SHOTS}/calendar-picked.png
dialog-press Preklic
