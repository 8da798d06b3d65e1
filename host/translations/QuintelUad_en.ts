<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>UserAdministration</name>
    <message>
        <source>Confirm password</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>Password of %1:</source>
        <translation>Password of %1:</translation>
    </message>
    <message>
        <source>Invalid user name &quot;%1&quot;.</source>
        <translation>Invalid user name &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Could not write the users file %1.</source>
        <translation>Could not write the users file %1.</translation>
    </message>
    <message>
        <source>Wrong password for &quot;%1&quot;.</source>
        <translation>Wrong password for &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The users file %1 is missing.</source>
        <translation>The users file %1 is missing.</translation>
    </message>
    <message>
        <source>The users file %1 cannot be read: %2.</source>
        <translation>The users file %1 cannot be read: %2.</translation>
    </message>
    <message>
        <source>The users file %1 is broken: it is not a settings file.</source>
        <translation>The users file %1 is broken: it is not a settings file.</translation>
    </message>
    <message>
        <source>Unknown user &quot;%1&quot;: the users file %2 has no such user.</source>
        <translation>Unknown user &quot;%1&quot;: the users file %2 has no such user.</translation>
    </message>
    <message>
        <source>The entry of &quot;%1&quot; in the users file %2 is broken: its password hash, salt or iteration count is missing.</source>
        <translation>The entry of &quot;%1&quot; in the users file %2 is broken: its password hash, salt or iteration count is missing.</translation>
    </message>
    <message>
        <source>The user &quot;%1&quot; needs a password.</source>
        <translation>The user &quot;%1&quot; needs a password.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; logs in automatically and has no password yet, so the change cannot be confirmed. Give the user a password: quintel-host --add-user %1 --autologin, with the password on standard input.</source>
        <translation>&quot;%1&quot; logs in automatically and has no password yet, so the change cannot be confirmed. Give the user a password: quintel-host --add-user %1 --autologin, with the password on standard input.</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>it is larger than %1</source>
        <translation>it is larger than %1</translation>
    </message>
    <message>
        <source>Could not write the users file %1: %2.</source>
        <translation>Could not write the users file %1: %2.</translation>
    </message>
</context>
</TS>
