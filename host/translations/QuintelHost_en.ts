<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandModule</name>
    <message>
        <source>The command module %1 has no entry point %2.</source>
        <translation>The command module %1 has no entry point %2.</translation>
    </message>
    <message>
        <source>The command module %1 does not exist.</source>
        <translation>The command module %1 does not exist.</translation>
    </message>
    <message>
        <source>The command module %1 could not be loaded: %2</source>
        <translation>The command module %1 could not be loaded: %2</translation>
    </message>
</context>
<context>
    <name>DemoFolder</name>
    <message>
        <source>Could not copy %1 to %2.</source>
        <translation>Could not copy %1 to %2.</translation>
    </message>
    <message>
        <source>Could not write the picture %1.</source>
        <translation>Could not write the picture %1.</translation>
    </message>
    <message>
        <source>Could not create the folder %1.</source>
        <translation>Could not create the folder %1.</translation>
    </message>
    <message>
        <source>The demo&apos;s content is missing from %1.</source>
        <translation>The demo&apos;s content is missing from %1.</translation>
    </message>
</context>
<context>
    <name>DialogScreenshot</name>
    <message>
        <source>The dialog did not settle in time.</source>
        <translation>The dialog did not settle in time.</translation>
    </message>
    <message>
        <source>Could not write %1.</source>
        <translation>Could not write %1.</translation>
    </message>
    <message>
        <source>There is no fixture &quot;%1&quot;.</source>
        <translation>There is no fixture &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The dialog has no groups tab.</source>
        <translation>The dialog has no groups tab.</translation>
    </message>
</context>
<context>
    <name>HostWindow</name>
    <message>
        <source>Quintel host</source>
        <translation>Quintel host</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Log in...</source>
        <translation>Log in...</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Password of %1:</source>
        <translation>Password of %1:</translation>
    </message>
    <message>
        <source>There are no users in %1.</source>
        <translation>There are no users in %1.</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Nobody is logged in</source>
        <translation>Nobody is logged in</translation>
    </message>
    <message>
        <source>Logged in: %1</source>
        <translation>Logged in: %1</translation>
    </message>
</context>
<context>
    <name>QuintelHost</name>
    <message>
        <source>unknown right &quot;%1&quot; (known: calibrate, change)</source>
        <translation>unknown right &quot;%1&quot; (known: calibrate, change)</translation>
    </message>
    <message>
        <source>added user %1</source>
        <translation>added user %1</translation>
    </message>
    <message>
        <source>Stand-in host that loads and runs a command module.</source>
        <translation>Stand-in host that loads and runs a command module.</translation>
    </message>
    <message>
        <source>The command module to load.</source>
        <translation>The command module to load.</translation>
    </message>
    <message>
        <source>path</source>
        <translation>path</translation>
    </message>
    <message>
        <source>The user folder; a missing or empty one is filled with a demo.</source>
        <translation>The user folder; a missing or empty one is filled with a demo.</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>The machine database (default: machine.mdb.xml in the user folder).</source>
        <translation>The machine database (default: machine.mdb.xml in the user folder).</translation>
    </message>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Log this user in at start.</source>
        <translation>Log this user in at start.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>The language: en or de.</source>
        <translation>The language: en or de.</translation>
    </message>
    <message>
        <source>language</source>
        <translation>language</translation>
    </message>
    <message>
        <source>Run this command at once.</source>
        <translation>Run this command at once.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>command</translation>
    </message>
    <message>
        <source>Open the command, write a picture of its dialog once every fixture is shown, then exit.</source>
        <translation>Open the command, write a picture of its dialog once every fixture is shown, then exit.</translation>
    </message>
    <message>
        <source>Print the module&apos;s name, group and whether it has an icon, then exit.</source>
        <translation>Print the module&apos;s name, group and whether it has an icon, then exit.</translation>
    </message>
    <message>
        <source>The trace master level.</source>
        <translation>The trace master level.</translation>
    </message>
    <message>
        <source>level</source>
        <translation>level</translation>
    </message>
    <message>
        <source>Add a user to the user folder (password on standard input), then exit.</source>
        <translation>Add a user to the user folder (password on standard input), then exit.</translation>
    </message>
    <message>
        <source>With --add-user: comma-separated rights (calibrate, change).</source>
        <translation>With --add-user: comma-separated rights (calibrate, change).</translation>
    </message>
    <message>
        <source>rights</source>
        <translation>rights</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown language &quot;%1&quot; (known: en, de)</source>
        <translation>unknown language &quot;%1&quot; (known: en, de)</translation>
    </message>
    <message>
        <source>the trace level must be a number</source>
        <translation>the trace level must be a number</translation>
    </message>
    <message>
        <source>preparing the demo user folder %1</source>
        <translation>preparing the demo user folder %1</translation>
    </message>
    <message>
        <source>there is no command &quot;%1&quot;</source>
        <translation>there is no command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>could not log in &quot;%1&quot;</source>
        <translation>could not log in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the dialog did not open</source>
        <translation>the dialog did not open</translation>
    </message>
    <message>
        <source>wrote %1</source>
        <translation>wrote %1</translation>
    </message>
    <message>
        <source>With --screenshot: select this fixture first.</source>
        <translation>With --screenshot: select this fixture first.</translation>
    </message>
    <message>
        <source>With --screenshot: also write a picture with the groups tab shown.</source>
        <translation>With --screenshot: also write a picture with the groups tab shown.</translation>
    </message>
    <message>
        <source>How long a database query may run before it is stopped as too slow (default 5).</source>
        <translation>How long a database query may run before it is stopped as too slow (default 5).</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>the query time limit must be a number of seconds above 0 and up to 3600</source>
        <translation>the query time limit must be a number of seconds above 0 and up to 3600</translation>
    </message>
    <message>
        <source>Password of %1: </source>
        <translation>Password of %1: </translation>
    </message>
    <message>
        <source>every user needs a password on standard input</source>
        <translation>every user needs a password on standard input</translation>
    </message>
    <message>
        <source>With --add-user: the user logs in without a password, but confirms changes with it.</source>
        <translation>With --add-user: the user logs in without a password, but confirms changes with it.</translation>
    </message>
    <message>
        <source>the password of &quot;%1&quot; is expected on standard input</source>
        <translation>the password of &quot;%1&quot; is expected on standard input</translation>
    </message>
</context>
</TS>
