<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>The fixture &quot;%1&quot; can not be calibrated..txt</source>
        <translation>Die Vorrichtung &quot;%1&quot; kann nicht kalibriert werden.</translation>
    </message>
    <message>
        <source>The calibration process was aborted, since an error occurred during the execution of the script..txt</source>
        <translation>Die Kalibrierung wurde abgebrochen, da bei der Ausführung des Skripts ein Fehler aufgetreten ist.</translation>
    </message>
</context>
<context>
    <name>QtOptaskGeneric</name>
    <message>
        <source>OptaskInfo.txt</source>
        <translation>Verwaltet die Vorrichtungen der Messmaschine: laden, entladen, kalibrieren, anlegen und gruppieren.</translation>
    </message>
    <message>
        <source>User control.txt</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>You have to login in order to use the fixture manager..txt</source>
        <translation>Sie müssen sich anmelden, um den Vorrichtungsmanager zu benutzen.</translation>
    </message>
</context>
</TS>
