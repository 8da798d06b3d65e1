<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>UserAdministration</name>
    <message>
        <source>Confirm password</source>
        <translation>Kennwort bestätigen</translation>
    </message>
    <message>
        <source>Password of %1:</source>
        <translation>Kennwort von %1:</translation>
    </message>
    <message>
        <source>Invalid user name &quot;%1&quot;.</source>
        <translation>Ungültiger Benutzername &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Could not write the users file %1.</source>
        <translation>Die Benutzerdatei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Unknown user &quot;%1&quot;.</source>
        <translation>Unbekannter Benutzer &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Wrong password for &quot;%1&quot;.</source>
        <translation>Falsches Kennwort für &quot;%1&quot;.</translation>
    </message>
</context>
</TS>
