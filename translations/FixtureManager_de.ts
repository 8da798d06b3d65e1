<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
