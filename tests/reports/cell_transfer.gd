# A black-box run of cells from and to a spreadsheet on the tab "Poročila" with guidrive
# (../shared/tools/guidrive): a new report, a CSV file in Windows-1250 imported through the
# preview (one value refused), the cells copied and pasted with Ctrl+V into a sub-report, and
# the export to XLSX through the button beside the grid. Screenshots go to ${SHOTS}. On a demo
# database with "VARDEL_BPD.ini" beside the program:
#
#   build/bin/vardel-admin init /tmp/celice.db --demo
#   printf 'Vrstica\\Stolpec;1;2;4\r\n1;1.234,50;\x8Atevilo \xE8lanov;0,5\r\n2;12.5;;1 000\r\n3;7;"Opis; z ""narekovaji""";\r\n' > /tmp/celice.csv
#   APP=build/bin/vardel DB=/tmp/celice.db CSV=/tmp/celice.csv XLSX=/tmp/celice.xlsx \
#     SHOTS=/tmp guidrive.py tests/reports/cell_transfer.gd
timeout 8
start ${APP} ${DB} uporabnik geslo
wait-window "^Vardel"
select "Skupina poročil" "Kapitalska ustreznost"
select "Obdobje poročila" "M-Mesečno"
select "Oblika poročila" "POS-Posamično poročilo"
click "Glava poročila > Shrani"
expect-state "Izvoz celic poročila" !enabled
# --- the CSV file through the grid's menu
focus "table:Celice poročila"
key Menu
key u
expect-dialog "^Uvoz celic iz CSV$"
type "File name" ${CSV}
key Return
expect-dialog "^Uvoz celic iz CSV$" "Dodane: 6, spremenjene: 0, nespremenjene: 0, zavrnjene: 1"
table "table:Celice"
expect-cell "table:Celice" 1 Razlog "12.5' ni število"
expect-cell "table:Celice" 3 "Nova vrednost" "^Število članov$"
shot ${SHOTS}/cells-import-preview.png
dialog-press "Zapiši"
table "table:Celice poročila"
expect-cell "table:Celice poročila" 1 Vrednost "^1234,5$"
expect-state "Izvoz celic poročila" enabled
shot ${SHOTS}/cells-imported.png
# --- copied from the header's grid, pasted with Ctrl+V into a sub-report
focus "table:Celice poročila"
key Menu
key k
select "Poročilo" "CRSA"
click "Podporočilo > Shrani"
focus "table:Celice podporočila"
key ctrl+v
expect-dialog "^Prilepi celice$" "Dodane: 6, spremenjene: 0, nespremenjene: 0, zavrnjene: 0"
shot ${SHOTS}/cells-paste-preview.png
dialog-press "Zapiši"
table "table:Celice podporočila"
expect-cell "table:Celice podporočila" 6 Vrednost "^Opis; z \"narekovaji\"$"
# --- the header's cells to XLSX through the button beside the grid
click "Izvoz celic poročila"
expect-dialog "^Izvoz celic$"
type "File name" ${XLSX}
key Return
expect-dialog "" "Celice so izvožene v .*celice.xlsx \(celic: 6\)"
shot ${SHOTS}/cells-exported.png
dialog-press "V redu"
shot ${SHOTS}/cells-done.png
