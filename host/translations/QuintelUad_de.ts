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
        <source>Wrong password for &quot;%1&quot;.</source>
        <translation>Falsches Kennwort für &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The users file %1 is missing.</source>
        <translation>Die Benutzerdatei %1 fehlt.</translation>
    </message>
    <message>
        <source>The users file %1 cannot be read: %2.</source>
        <translation>Die Benutzerdatei %1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The users file %1 is broken: it is not a settings file.</source>
        <translation>Die Benutzerdatei %1 ist beschädigt: sie ist keine Einstellungsdatei.</translation>
    </message>
    <message>
        <source>Unknown user &quot;%1&quot;: the users file %2 has no such user.</source>
        <translation>Unbekannter Benutzer &quot;%1&quot;: die Benutzerdatei %2 enthält ihn nicht.</translation>
    </message>
    <message>
        <source>The entry of &quot;%1&quot; in the users file %2 is broken: its password hash, salt or iteration count is missing.</source>
        <translation>Der Eintrag von &quot;%1&quot; in der Benutzerdatei %2 ist beschädigt: Kennwort-Hash, Salz oder Iterationszahl fehlen.</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; needs a password.</source>
        <translation>Der Benutzer &quot;%1&quot; braucht ein Kennwort.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; logs in automatically and has no password yet, so the change cannot be confirmed. Give the user a password: quintel-host --add-user %1 --autologin, with the password on standard input.</source>
        <translation>&quot;%1&quot; meldet sich automatisch an und hat noch kein Kennwort, daher kann die Änderung nicht bestätigt werden. Geben Sie dem Benutzer ein Kennwort: quintel-host --add-user %1 --autologin, mit dem Kennwort auf der Standardeingabe.</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>sie ist eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is larger than %1</source>
        <translation>sie ist größer als %1</translation>
    </message>
    <message>
        <source>Could not write the users file %1: %2.</source>
        <translation>Die Benutzerdatei %1 konnte nicht geschrieben werden: %2.</translation>
    </message>
</context>
</TS>
