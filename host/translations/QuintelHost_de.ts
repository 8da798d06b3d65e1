<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandModule</name>
    <message>
        <source>The command module %1 has no entry point %2.</source>
        <translation>Das Befehlsmodul %1 hat keinen Einsprungpunkt %2.</translation>
    </message>
    <message>
        <source>The command module %1 does not exist.</source>
        <translation>Das Befehlsmodul %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The command module %1 could not be loaded: %2</source>
        <translation>Das Befehlsmodul %1 konnte nicht geladen werden: %2</translation>
    </message>
</context>
<context>
    <name>DemoFolder</name>
    <message>
        <source>Could not copy %1 to %2.</source>
        <translation>%1 konnte nicht nach %2 kopiert werden.</translation>
    </message>
    <message>
        <source>Could not write the picture %1.</source>
        <translation>Das Bild %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Could not create the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The demo&apos;s content is missing from %1.</source>
        <translation>Der Inhalt der Demo fehlt in %1.</translation>
    </message>
</context>
<context>
    <name>DialogScreenshot</name>
    <message>
        <source>The dialog did not settle in time.</source>
        <translation>Der Dialog ist nicht rechtzeitig zur Ruhe gekommen.</translation>
    </message>
    <message>
        <source>Could not write %1.</source>
        <translation>%1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>There is no fixture &quot;%1&quot;.</source>
        <translation>Es gibt keine Vorrichtung &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The dialog has no groups tab.</source>
        <translation>Der Dialog hat keine Gruppenseite.</translation>
    </message>
</context>
<context>
    <name>HostWindow</name>
    <message>
        <source>Quintel host</source>
        <translation>Quintel-Host</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Log in...</source>
        <translation>Anmelden...</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Password of %1:</source>
        <translation>Kennwort von %1:</translation>
    </message>
    <message>
        <source>There are no users in %1.</source>
        <translation>In %1 gibt es keine Benutzer.</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>Benutzer:</translation>
    </message>
    <message>
        <source>Nobody is logged in</source>
        <translation>Niemand ist angemeldet</translation>
    </message>
    <message>
        <source>Logged in: %1</source>
        <translation>Angemeldet: %1</translation>
    </message>
</context>
<context>
    <name>QuintelHost</name>
    <message>
        <source>unknown right &quot;%1&quot; (known: calibrate, change)</source>
        <translation>unbekanntes Recht &quot;%1&quot; (bekannt: calibrate, change)</translation>
    </message>
    <message>
        <source>added user %1</source>
        <translation>Benutzer %1 hinzugefügt</translation>
    </message>
    <message>
        <source>Stand-in host that loads and runs a command module.</source>
        <translation>Ersatz-Host, der ein Befehlsmodul lädt und ausführt.</translation>
    </message>
    <message>
        <source>The command module to load.</source>
        <translation>Das zu ladende Befehlsmodul.</translation>
    </message>
    <message>
        <source>path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>The user folder; a missing or empty one is filled with a demo.</source>
        <translation>Der Benutzerordner; ein fehlender oder leerer wird mit einer Demo gefüllt.</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The machine database (default: machine.mdb.xml in the user folder).</source>
        <translation>Die Maschinendatenbank (Vorgabe: machine.mdb.xml im Benutzerordner).</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Log this user in at start.</source>
        <translation>Diesen Benutzer beim Start anmelden.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>The language: en or de.</source>
        <translation>Die Sprache: en oder de.</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Run this command at once.</source>
        <translation>Diesen Befehl sofort ausführen.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Open the command, write a picture of its dialog once every fixture is shown, then exit.</source>
        <translation>Den Befehl öffnen, ein Bild seines Dialogs schreiben, sobald jede Vorrichtung angezeigt wird, dann beenden.</translation>
    </message>
    <message>
        <source>Print the module&apos;s name, group and whether it has an icon, then exit.</source>
        <translation>Name, Gruppe und Symbol des Moduls ausgeben, dann beenden.</translation>
    </message>
    <message>
        <source>The trace master level.</source>
        <translation>Die Haupt-Trace-Stufe.</translation>
    </message>
    <message>
        <source>level</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>Add a user to the user folder (password on standard input), then exit.</source>
        <translation>Einen Benutzer zum Benutzerordner hinzufügen (Kennwort auf der Standardeingabe), dann beenden.</translation>
    </message>
    <message>
        <source>With --add-user: comma-separated rights (calibrate, change).</source>
        <translation>Mit --add-user: kommagetrennte Rechte (calibrate, change).</translation>
    </message>
    <message>
        <source>rights</source>
        <translation>Rechte</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unerwartetes Argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown language &quot;%1&quot; (known: en, de)</source>
        <translation>unbekannte Sprache &quot;%1&quot; (bekannt: en, de)</translation>
    </message>
    <message>
        <source>the trace level must be a number</source>
        <translation>die Trace-Stufe muss eine Zahl sein</translation>
    </message>
    <message>
        <source>preparing the demo user folder %1</source>
        <translation>der Demo-Benutzerordner %1 wird vorbereitet</translation>
    </message>
    <message>
        <source>there is no command &quot;%1&quot;</source>
        <translation>es gibt keinen Befehl &quot;%1&quot;</translation>
    </message>
    <message>
        <source>could not log in &quot;%1&quot;</source>
        <translation>&quot;%1&quot; konnte nicht angemeldet werden</translation>
    </message>
    <message>
        <source>the dialog did not open</source>
        <translation>der Dialog hat sich nicht geöffnet</translation>
    </message>
    <message>
        <source>wrote %1</source>
        <translation>%1 geschrieben</translation>
    </message>
    <message>
        <source>With --screenshot: select this fixture first.</source>
        <translation>Mit --screenshot: zuerst diese Vorrichtung auswählen.</translation>
    </message>
    <message>
        <source>With --screenshot: also write a picture with the groups tab shown.</source>
        <translation>Mit --screenshot: auch ein Bild mit der Gruppenseite schreiben.</translation>
    </message>
    <message>
        <source>How long a database query may run before it is stopped as too slow (default 5).</source>
        <translation>Wie lange eine Datenbankabfrage laufen darf, bevor sie als zu langsam abgebrochen wird (Vorgabe 5).</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>the query time limit must be a number of seconds above 0 and up to 3600</source>
        <translation>die Zeitgrenze für Abfragen muss eine Zahl von Sekunden über 0 und bis 3600 sein</translation>
    </message>
    <message>
        <source>Password of %1: </source>
        <translation>Kennwort von %1: </translation>
    </message>
    <message>
        <source>every user needs a password on standard input</source>
        <translation>jeder Benutzer braucht ein Kennwort auf der Standardeingabe</translation>
    </message>
    <message>
        <source>With --add-user: the user logs in without a password, but confirms changes with it.</source>
        <translation>Mit --add-user: der Benutzer meldet sich ohne Kennwort an, bestätigt Änderungen aber damit.</translation>
    </message>
    <message>
        <source>the password of &quot;%1&quot; is expected on standard input</source>
        <translation>das Kennwort von &quot;%1&quot; wird auf der Standardeingabe erwartet</translation>
    </message>
</context>
</TS>
