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
        <source>Unknown user &quot;%1&quot;.</source>
        <translation>Unknown user &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Wrong password for &quot;%1&quot;.</source>
        <translation>Wrong password for &quot;%1&quot;.</translation>
    </message>
</context>
</TS>
